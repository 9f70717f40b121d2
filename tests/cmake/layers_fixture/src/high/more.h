// Allowed: nothing but its own folder.
#pragma once
