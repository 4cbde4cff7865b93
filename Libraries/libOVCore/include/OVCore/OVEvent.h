#pragma once
#include "OVCore/OVModelElements.h"
