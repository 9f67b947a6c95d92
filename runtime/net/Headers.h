#pragma once
// HTTP header fields in arrival order, looked up by name without regard to case.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rt::net {

class Headers {
public:
    using Field = std::pair<std::string, std::string>;

    void add(std::string name, std::string value);
    /// Continues the value of the last field (a folded header line).
    void continueLast(std::string_view more);
    void clear() { m_fields.clear(); }
    bool empty() const { return m_fields.empty(); }

    /// True when a field of that name is present (even with an empty value).
    bool has(std::string_view name) const;
    /// Value of the first field of that name; empty when absent.
    const std::string& get(std::string_view name) const;
    const std::vector<Field>& fields() const { return m_fields; }

private:
    std::vector<Field> m_fields;
};

/// ASCII case-insensitive comparison, as header names are compared.
bool equalsIgnoringCase(std::string_view a, std::string_view b);

} // namespace rt::net
