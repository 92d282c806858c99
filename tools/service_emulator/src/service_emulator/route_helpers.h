// Wrappers of the service routes: each runs inside Emulator::service and gives the shared
// refusals, in this order, before the handler sees the request.
#pragma once

#include "service_emulator/emulator.h"

#include <utility>

namespace service_emulator {

// An endpoint whose body must be a JSON object (else 400). fn(req, res, body).
template <typename Fn>
Emulator::Handler bodyRoute(Emulator& em, Fn fn) {
  return em.service([fn = std::move(fn)](const httplib::Request& req, httplib::Response& res) {
    if (const auto body = jsonObjectBody(req, res)) {
      fn(req, res, *body);
    }
  });
}

// A token endpoint: 401 without a valid user access token. fn(req, res, claims).
template <typename Fn>
Emulator::Handler userRoute(Emulator& em, Fn fn) {
  return em.service([&em, fn = std::move(fn)](const httplib::Request& req, httplib::Response& res) {
    if (const auto claims = em.requireToken(req, res)) {
      fn(req, res, *claims);
    }
  });
}

// A token endpoint with a JSON object body; the token is checked first.
// fn(req, res, claims, body).
template <typename Fn>
Emulator::Handler userBodyRoute(Emulator& em, Fn fn) {
  return userRoute(em, [fn = std::move(fn)](const httplib::Request& req, httplib::Response& res,
                                            const TokenClaims& claims) {
    if (const auto body = jsonObjectBody(req, res)) {
      fn(req, res, claims, *body);
    }
  });
}

}  // namespace service_emulator
