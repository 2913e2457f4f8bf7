#include "configman.h"

QConfigManager* configMan = nullptr;
