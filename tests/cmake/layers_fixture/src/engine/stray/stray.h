// An engine folder no bw_engine_module line declares.
#pragma once
