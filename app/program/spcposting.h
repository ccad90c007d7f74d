#pragma once
// What an SPC value's unit is: a quantity posted to an SPC item is in the item's unit. Lengths and
// positions (the geometric zones among them) follow the length unit once, areas twice, and angles
// not at all, as the elements' own unit switch takes their tolerance records.

#include <string_view>

class TSpcStatistic;

// The power of the length unit in the named quantity (1 length, 2 area, 0 angle); 1 for a name
// the posting does not know.
int SpcQuantityLengthPower(std::string_view quantityName);

// A value of the named quantity measured with the part in inch (partInch) or in millimetres, in
// the unit of an item held in inch (itemInch) or millimetres.
double SpcValueInItemUnit(double value, std::string_view quantityName, bool partInch, bool itemInch);

// The item in the unit given: its definition and its values converted by its quantity, its counts
// taken again; the item itself when it is in that unit already. An SPC step's record is kept so in
// the program's millimetres, so that an item made again from it is right.
TSpcStatistic SpcItemInUnit(const TSpcStatistic& item, bool inch);
