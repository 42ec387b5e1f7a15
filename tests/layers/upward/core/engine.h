#pragma once
#include "util/json.h"
#include "shell/app.h"
