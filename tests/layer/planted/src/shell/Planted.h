#include "gui/driving/DrivingWindow.h"
