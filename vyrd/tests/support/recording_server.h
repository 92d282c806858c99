// A scripted HTTPS peer for wire-level tests: serves the emulator's local certificate on a free
// loopback port, records every request and answers each with the next scripted answer (200 {}
// once the script is used up).
#pragma once

#include <httplib.h>

#include <deque>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "service_emulator/testing/emulator_process.h"

namespace vyrd::testing {

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct RecordedRequest {
  std::string method;
  std::string path;  // the request target as sent: undecoded, query included
  httplib::Headers headers;
  std::string body;
  std::string header(const std::string& name) const {
    auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
  }
};

class RecordingServer {
 public:
  struct Answer {
    int status = 200;
    std::string body = "{}";
  };

  RecordingServer()
      : _server((qv_testing::EmulatorProcess::tlsDir() + "/server.pem").c_str(),
                (qv_testing::EmulatorProcess::tlsDir() + "/server.key").c_str()) {
    auto handler = [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(_mutex);
      _requests.push_back({req.method, req.target, req.headers, req.body});
      Answer answer;
      if (!_script.empty()) {
        answer = _script.front();
        _script.pop_front();
      }
      res.status = answer.status;
      res.set_content(answer.body, "application/json");
    };
    _server.Get(".*", handler);
    _server.Post(".*", handler);
    _server.Put(".*", handler);
    _port = _server.bind_to_any_port("127.0.0.1");
    // The socket listens from here on; requests wait in its backlog until the loop runs.
    _thread = std::thread([this] { _server.listen_after_bind(); });
  }
  ~RecordingServer() {
    // stop() only reaches a running loop; the loop thread sets the flag as its first step.
    while (!_server.is_running()) std::this_thread::yield();
    _server.stop();
    _thread.join();
  }

  std::string url() const { return "https://127.0.0.1:" + std::to_string(_port); }
  void answer(int status, std::string body) {
    std::lock_guard lock(_mutex);
    _script.push_back({status, std::move(body)});
  }
  std::vector<RecordedRequest> requests() {
    std::lock_guard lock(_mutex);
    return _requests;
  }
  RecordedRequest last() {
    std::lock_guard lock(_mutex);
    return _requests.back();
  }

 private:
  httplib::SSLServer _server;
  int _port = 0;
  std::thread _thread;
  std::mutex _mutex;
  std::deque<Answer> _script;
  std::vector<RecordedRequest> _requests;
};

}  // namespace vyrd::testing
