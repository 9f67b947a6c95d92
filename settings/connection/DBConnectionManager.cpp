#include "settings/connection/DBConnectionManager.h"

#include "runtime/base/Log.h"
#include "runtime/net/DefaultClient.h"
#include "runtime/scene/Fields.h"
#include "runtime/scene/Runtime.h"
#include "settings/main/MainSettings.h"

rt::Ref<DBConnectionManager> DBConnectionManager::s_instance;

void DBConnectionManager::onCreated() {
    if (!s_instance.alive())
        s_instance = this;
    else if (s_instance.get() != this)
        node().destroy();
    rt::net::pollDefaultClientEachFrame(runtime());
}

bool DBConnectionManager::isBaseAddress(const std::string& text) {
    // It is spliced into every package address and logged with each: a sane length only.
    if (text.size() > kMaxBaseAddressLength) return false;
    size_t schemeEnd = text.starts_with("https://") ? 8 : text.starts_with("http://") ? 7 : 0;
    if (schemeEnd == 0 || !text.ends_with("/")) return false;
    // A host must follow the scheme, and the address is spliced into every package address: no spaces,
    // control characters, query or fragment.
    size_t hostEnd = text.find('/', schemeEnd);
    if (hostEnd == schemeEnd) return false;
    for (unsigned char c : text)
        if (c <= ' ' || c == 0x7f || c == '?' || c == '#' || c == '\\') return false;
    return true;
}

rt::Routine DBConnectionManager::GetURL() {
    MainSettings* settings = MainSettings::Instance();
    if (!settings || settings->BOOK_TITLE.empty()) {
        rt::logError("server-address lookup: BOOK_TITLE NOT set !!");
        co_return;
    }
    if (URLConnect.empty()) {
        rt::logError("server-address lookup: URLConnect NOT set !!");
        co_return;
    }
    rt::net::pollDefaultClientEachFrame(runtime());
    // The title is a query value: encoded, so "&" or "#" in a title cannot change the query.
    // Each lookup holds its own request (two downloaders may ask at once); it goes with the routine.
    auto request =
        rt::net::defaultClient().get(URLConnect + "?bookName=" + rt::net::urlEncode(settings->BOOK_TITLE));
    co_await rt::waitFor(request);
    auto& r = *request;
    if (r.hasError()) {
        rt::logError("server-address lookup at ", r.url(), " failed: ", r.error());
    } else if (r.status() < 200 || r.status() > 299) {
        rt::logError("server-address lookup at ", r.url(), " answered ", r.status(), "; keeping \"",
                     remoteURL, "\"");
    } else if (!isBaseAddress(r.bodyText())) {
        rt::logError("server-address lookup at ", r.url(), " answered \"", rt::net::clipForLog(r.bodyText()),
                     "\", which is not an http or https address ending in \"/\"; keeping \"", remoteURL,
                     "\"");
    } else {
        remoteURL = r.bodyText();
    }
}

void registerConnectionComponents() {
    rt::registerComponent<DBConnectionManager>("DBConnectionManager");
}
