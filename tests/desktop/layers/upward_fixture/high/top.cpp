#include "low/bottom.h"
