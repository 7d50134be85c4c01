#pragma once
// The errors a user action can stop with. Every message is meant to be shown
// as it is in the error box, so it names the value or file that caused it.

#include <QString>
#include <stdexcept>

class ECatoptric : public std::runtime_error {
public:
  explicit ECatoptric(const QString& message) : std::runtime_error(message.toStdString()), Message(message) {}
  QString Message;
};

// Floating-point faults: never let an infinity or a NaN into the scene.
class EMathError : public ECatoptric {
  using ECatoptric::ECatoptric;
};
class EOverflow : public EMathError {
  using EMathError::EMathError;
};
class EZeroDivide : public EMathError {
  using EMathError::EMathError;
};
class EInvalidOp : public EMathError {
  using EMathError::EMathError;
};

// A text that is not a number.
class EConvertError : public ECatoptric {
  using ECatoptric::ECatoptric;
};
// An operation that a class of scene object does not provide.
class EAbstractError : public ECatoptric {
  using ECatoptric::ECatoptric;
};
// A file that cannot be read or written, or is not what it should be.
class EFileError : public ECatoptric {
  using ECatoptric::ECatoptric;
};
// Anything else the user must be told, e.g. a picture that is too large.
class EUserError : public ECatoptric {
  using ECatoptric::ECatoptric;
};
