// Stored values: the table that read and write use, kept in iodata between plays.
#pragma once

#include <cstdint>
#include <vector>

#include "lang/VariableClass.h"

void ClearStoredValues();
void ReadOldValuesFile();
void ReadStoredValues();
void WriteStoredValues();
RValue GetStoredValue(int32_t key);
void SetStoredValue(int32_t key, const RValue& value);
