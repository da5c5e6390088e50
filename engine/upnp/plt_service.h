#pragma once

#include "engine/upnp/npt_results.h"
#include "engine/upnp/npt_string.h"
#include "engine/upnp/plt_servicedescriptions.h"

#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// One service of a device: its description and its state-variable store.
// The store is behind a lock, so that the library's threads and the GUI
// thread may read and write it at once. A change of an evented variable is
// reported to the change listener (the device's event moderator).
class PLT_Service
{
public:
    using Property = std::pair<std::string, std::string>;
    using ChangeListener = std::function<void(PLT_Service*)>;

    explicit PLT_Service(const PLT_ServiceDesc& desc);
    PLT_Service(const PLT_Service&) = delete;
    PLT_Service& operator=(const PLT_Service&) = delete;

    const PLT_ServiceDesc& GetDesc() const { return m_desc; }
    const char* GetServiceType() const { return m_desc.serviceType; }
    const char* GetServiceID() const { return m_desc.serviceId; }
    const PLT_ActionDesc* FindActionDesc(const char* name) const;
    const PLT_StateVariableDesc* FindStateVariableDesc(const char* name) const;

    // The variable takes the text: the Get answers report it and, when it
    // is evented, subscribers receive it. The name is looked up exactly,
    // then without case. NPT_ERROR_NO_SUCH_ITEM for an unknown name.
    NPT_Result SetStateVariable(const char* name, const char* value);
    NPT_Result GetStateVariableValue(const char* name, NPT_String& value) const;

    void SetChangeListener(ChangeListener listener);

    // What a new subscriber receives: every evented variable, LastChange
    // holding the whole state of instance 0.
    std::vector<Property> GetInitialEvent() const;
    // The changes since the last call, as one event (a LastChange document
    // or the changed evented variables); empty when nothing changed.
    std::vector<Property> TakePendingEvent();

    // Whether a change of the variable is sent in LastChange events.
    static bool IsInLastChange(const PLT_StateVariableDesc& variable);

private:
    struct Variable
    {
        const PLT_StateVariableDesc* desc;
        std::string value;
        bool changed;
    };

    int indexOf(const char* name) const;
    bool usesLastChange() const { return m_desc.lastChangeSpace != nullptr; }
    std::string lastChangeLocked(bool all) const;
    std::vector<Property> pendingLocked();

    const PLT_ServiceDesc& m_desc;
    mutable std::mutex m_mutex;
    std::vector<Variable> m_variables;
    ChangeListener m_listener;
};
