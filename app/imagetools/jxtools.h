#pragma once
// The seven interactive image tools (codes 25 to 31). The engine holds one of each by value and
// the measuring interaction drives the selected one.

#include "arcmeasure.h"
#include "circlemeasure.h"
#include "edgepointmeasure.h"
#include "ellipsemeasure.h"
#include "linemeasure.h"
#include "pointgroupmeasure.h"
#include "pointmeasure.h"
