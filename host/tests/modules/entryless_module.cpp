// Test module: loads, but has no entry function.

extern "C" __attribute__((visibility("default"))) int quorvel_test_not_an_entry() {
  return 0;
}
