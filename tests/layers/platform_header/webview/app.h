#pragma once
#include <windows.h>
#include "platform/linux/user_folders.h"
