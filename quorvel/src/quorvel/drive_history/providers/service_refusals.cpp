#include "quorvel/drive_history/providers/service_refusals.h"

#include <cstdint>

#include "vyrd/errors/errors.h"
#include "zelq/errors.h"

namespace quorvel {

namespace {

ServiceRefusal refusalOfStatus(std::int64_t status) {
  if (status == 401) return ServiceRefusal::lostSession;
  if (status == 400 || status == 413 || status == 422) return ServiceRefusal::body;
  if (status == 404) return ServiceRefusal::notFound;
  if (status >= 400 && status < 500) return ServiceRefusal::passing;
  return ServiceRefusal::none;
}

}  // namespace

ServiceRefusal serviceRefusalOf(const std::exception_ptr& error) {
  if (!error) return ServiceRefusal::none;
  try {
    std::rethrow_exception(error);
  } catch (const zelq::UnauthorizedException&) {
    return ServiceRefusal::lostSession;
  } catch (const vyrd::UnauthorizedException&) {
    return ServiceRefusal::lostSession;
  } catch (const zelq::HttpRequestError& e) {
    return refusalOfStatus(e.statusCode);
  } catch (const vyrd::HttpRequestError& e) {
    return refusalOfStatus(e.statusCode);
  } catch (const zelq::InvalidRequestException&) {
    return ServiceRefusal::body;
  } catch (const vyrd::InvalidRequestException&) {
    return ServiceRefusal::body;
  } catch (...) {
    return ServiceRefusal::none;
  }
}

}  // namespace quorvel
