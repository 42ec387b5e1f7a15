#pragma once
#include "core/core.h"
#include "account/client.h"
