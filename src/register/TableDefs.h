#pragma once

#include "FieldDef.h"

// The two tables of the register, as the program and the database tool define them.
namespace tables {

inline constexpr const char* kAlias = "Tovek2002";
inline constexpr const char* kRecordTable = "TakipData.DB";  // the register of wanted persons
inline constexpr const char* kCrimeTable = "SucData.db";     // the crime names

inline constexpr const char* kDateMask = "!99/99/0000;1;_";
inline constexpr const char* kWholeNumberFormat = "###########";

// The 55 fields of the record table, in the table's order.
const FieldDefs& recordFields();

// The two fields of the crime table: Kod (float) and Suc (text of 40).
const FieldDefs& crimeFields();

// The field list of the table with that file name (either of the two), or nullptr.
const FieldDefs* fieldsOf(const QString& tableName);

}  // namespace tables
