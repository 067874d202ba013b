// Restarting the machine, apart from the rest of the stub: the shipped stub
// links the real restart (machine_restart.cpp), the test binaries link one
// that only records the request (tests/driver/recorded_restart.cpp), so
// that nothing read from the environment can steer what ships.
#pragma once

namespace qv::win {

void RestartMachine();

}  // namespace qv::win
