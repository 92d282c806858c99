#include "quorvel/pdf/pdf_log.h"

namespace quorvel {
Q_LOGGING_CATEGORY(lcPdf, "quorvel.pdf")
}  // namespace quorvel
