#pragma once

#include <QVariant>

#include <vector>

// One record as a table file holds it: a stored value per field, in the table's field order
// (see FieldValue.h for the forms a stored value takes). A plain value.
using Row = std::vector<QVariant>;
