#include "gui/DrivingWindow.h"
