#include "runtime/net/HttpRequest.h"

#include <algorithm>

namespace rt::net {

HttpRequest::HttpRequest(Key, HttpRequestSpec spec)
    : m_url(std::move(spec.url)), m_method(spec.method), m_receiver(std::move(spec.receiver)),
      m_onComplete(std::move(spec.onComplete)) {}

float HttpRequest::progress() const {
    if (m_done && m_error.empty()) return 1.0f;
    if (m_expectedLength <= 0) return 0.0f;
    return std::clamp(float(double(m_bytesReceived) / double(m_expectedLength)), 0.0f, 1.0f);
}

} // namespace rt::net
