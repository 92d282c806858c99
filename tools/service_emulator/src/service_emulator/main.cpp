// Local emulator of the identity, drive-history and analytics services (HTTPS on loopback).
// Prints exactly one line on stdout once it accepts connections: "listening <base URL>".
#include "service_emulator/emulator.h"

#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <iostream>
#include <thread>

int main(int argc, char** argv) {
  using namespace service_emulator;
  // Every file the emulator makes (database and its journals) is its user's alone:
  // the state holds the token signing key and password hashes.
  umask(077);
  std::string error;
  const auto options = parseOptions(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!options) {
    std::cerr << (error.empty() ? "" : "service_emulator: " + error + "\n") << usageText();
    return error.empty() ? 0 : 2;
  }

  // SIGTERM and SIGINT are taken by one thread that stops the server; every other thread
  // (including the server's pool) inherits the blocked mask.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  try {
    Emulator emulator(*options);
    emulator.bind();
    if (options->seedDemo) {
      const DemoAccount demo = emulator.seedDemo();
      std::cerr << "demo account: " << demo.email << " password: " << demo.password << '\n';
    }
    std::atomic<bool> listenEnded{false};
    std::thread stopper([&emulator, &stopSignals, &listenEnded] {
      int signal = 0;
      sigwait(&stopSignals, &signal);
      // A stop asked for before the server loop runs would be lost (the ready line comes
      // first), so wait until the loop runs or has ended.
      while (!emulator.running() && !listenEnded) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      emulator.stop();
    });
    if (options->stopOnStdinEof) {
      std::thread([] {
        char buffer[256];
        while (read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
        }
        kill(getpid(), SIGTERM);
      }).detach();
    }
    std::cout << "listening " << emulator.baseUrl() << std::endl;
    const bool served = emulator.listen();
    listenEnded = true;
    if (!served) {
      // Wake the stopper so it can be joined.
      pthread_kill(stopper.native_handle(), SIGTERM);
    }
    stopper.join();
    return served ? 0 : 1;
  } catch (const std::exception& e) {
    std::cerr << "service_emulator: " << e.what() << '\n';
    return 1;
  }
}
