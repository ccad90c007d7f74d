// Reaches up: the layer check refuses it.
#include "high.h"
