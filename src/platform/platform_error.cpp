/*
 * Builds the platform layer's failures; fromErrno keeps the errno number alongside strerror's
 * text, decoded in the local encoding.
 */
#include "platform_error.h"

#include <cstring>

namespace brassmoor {

PlatformError::PlatformError(const QString& description)
    : std::runtime_error(description.toStdString())
    , m_description(description) {}

PlatformError PlatformError::fromErrno(int error) {
    PlatformError failure(QString::fromLocal8Bit(std::strerror(error)));
    failure.m_errorNumber = error;
    return failure;
}

} // namespace brassmoor
