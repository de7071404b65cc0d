#pragma once

#include "FieldDef.h"
#include "Store.h"

#include <memory>

namespace tablefile {

// How long a statement waits for another program's lock before it fails as locked: 5 s.
// TOVEK_LOCK_WAIT_MS sets another wait, so that tests of locked files need not sit it out.
int lockWaitMs();

// Opens the table file at path (see TableFile.h), shared and writable, and checks its fields:
// each must exist with a compatible kind ("Field '%s' not found", "Type mismatch for field '%s',
// expecting: %s actual: %s"). A missing, locked, read-only or foreign file is refused with a
// message naming it.
std::unique_ptr<Store> open(const QString& path, const FieldDefs& fields, const QString& component);

}  // namespace tablefile
