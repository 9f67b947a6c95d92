#pragma once
// DBConnectionManager: asks the lookup endpoint for the base address of the content server that holds
// this book's packages. Package addresses carry a placeholder prefix that this address replaces.

#include <string>

#include "runtime/scene/Component.h"
#include "runtime/scene/Object.h"
#include "runtime/scene/Routine.h"

class DBConnectionManager : public rt::Component {
public:
    /// Address of the lookup endpoint (set on the scene object).
    std::string URLConnect;
    /// The base address obtained last; empty until the first good answer. Memory only.
    std::string remoteURL;

    /// The single instance; empty before the root scene comes to life.
    static DBConnectionManager* Instance() { return s_instance.get(); }

    /// GET URLConnect?bookName=<BOOK_TITLE>. A good answer replaces remoteURL; no answer, an error status
    /// or a body that is not an absolute http(s) address ending in "/" is logged and remoteURL stays.
    rt::Routine GetURL();

    static constexpr size_t kMaxBaseAddressLength = 2048;
    /// The check GetURL applies to an answer's body (an address of at most kMaxBaseAddressLength).
    static bool isBaseAddress(const std::string& text);

    template <class V>
    void fields(V& v) {
        v("URLConnect", URLConnect);
    }

protected:
    void onCreated() override;

private:
    static rt::Ref<DBConnectionManager> s_instance;
};

/// Registers the connectivity components for scene documents.
void registerConnectionComponents();
