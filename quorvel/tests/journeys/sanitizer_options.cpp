// The leak checker's own thread-stopping tracer crashed at the exit of a journey that had passed
// (many worker, network and emulator threads alive). The journeys keep ASan and UBSan; every
// other application test keeps the leak check.
extern "C" const char* __asan_default_options() {
  return "detect_leaks=0";
}
