// Stored values: the table that read and write use, kept in iodata between plays.
#pragma once

#include <cstdint>
#include <vector>

#include "lang/Values.h"

class TextReader;
struct StoredValueTable;

void ClearStoredValues();
void ReadOldValuesFile();
void ReadStoredValues();
// The entries of a values file (ReadOldValues) or an iodata file (ReadStoredValues) already
// open, added to the table; false for an iodata file of another version (nothing read).
void ReadOldValues(TextReader& f);
bool ReadStoredValues(TextReader& f);
void WriteStoredValues();
RValue GetStoredValue(int32_t key);
void SetStoredValue(int32_t key, const RValue& value);
// Makes again what a table keeps beside its entries (the index by key, the bytes of its
// lines), for a table restored whole, as from a save state.
void RebuildStoredIndex(StoredValueTable& t);
