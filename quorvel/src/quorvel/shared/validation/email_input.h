#pragma once

#include <QString>

namespace quorvel {

// The e-mail checks the account forms share.
class EmailInput {
 public:
  // True when some part of `text` is an address (case-sensitive: the pattern only knows
  // lower-case letters, so "Name <a@b.co>" passes and "a@B.co" does not).
  static bool validateEmail(const QString& text);
  // Hides most of the local part: the first 2 characters stay for 2-4 characters, the first
  // 4 for longer ones, the rest become "*". Anything but one "@" with a local part of at
  // least 2 characters comes back unchanged.
  static QString maskMail(const QString& text);
};

}  // namespace quorvel
