/*
 * Takes over the options' address, receiver and callback, and derives progress from the byte
 * counts.
 */
#include "runtime/net/HttpRequest.h"

#include <algorithm>

namespace rt::net {

HttpRequest::HttpRequest(Key, HttpRequestOptions options)
    : m_url(std::move(options.url)), m_method(options.method), m_receiver(std::move(options.receiver)),
      m_onComplete(std::move(options.onComplete)) {}

float HttpRequest::progress() const {
    if (m_done && m_error.empty()) return 1.0f;
    // An unknown length (-1) or zero reads as 0 until success.
    if (m_expectedLength <= 0) return 0.0f;
    return std::clamp(float(double(m_bytesReceived) / double(m_expectedLength)), 0.0f, 1.0f);
}

} // namespace rt::net
