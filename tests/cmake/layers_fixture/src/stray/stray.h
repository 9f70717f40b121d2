// A folder no CMakeLists.txt declaration names.
#pragma once
