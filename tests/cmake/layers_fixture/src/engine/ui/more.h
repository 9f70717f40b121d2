// Allowed: nothing but its own module.
#pragma once
