/*
 * Stores one service's state variables as text behind a mutex and turns their changes into event
 * properties. The constructor copies the initial values from the description; SetStateVariable
 * replaces a value, flags it when it is evented and calls the listener. TakePendingEvent gathers
 * the flagged values and clears the flags, while GetInitialEvent reads the full state and leaves
 * the flags alone. A service with a LastChange namespace packs its values into one XML document;
 * one without sends each evented variable as its own property.
 */
#include "engine/upnp/plt_service.h"

#include "engine/upnp/plt_xml.h"

#include <cstring>
#include <strings.h>

namespace {
const char kLastChange[] = "LastChange";
const char kInstanceZero[] = "0";
const char kMasterChannel[] = "Master";

// Sent as they are asked for, never in LastChange.
const char* const kNotInLastChange[] = {"RelativeTimePosition", "AbsoluteTimePosition",
                                        "RelativeCounterPosition", "AbsoluteCounterPosition"};
// Variables that come per channel.
const char* const kChannelVariables[] = {"Volume", "Mute", "VolumeDB", "Loudness"};

bool isChannelVariable(const char* name)
{
    for (const char* channelVariable : kChannelVariables) {
        if (std::strcmp(name, channelVariable) == 0)
            return true;
    }
    return false;
}
} // namespace

PLT_Service::PLT_Service(const PLT_ServiceDesc& desc) : m_desc(desc)
{
    // Each entry points into the description, which must outlive the service. The vector keeps its
    // size and order from here on, so indexOf can run without the lock.
    for (const PLT_StateVariableDesc& variable : desc.variables)
        m_variables.push_back({&variable, variable.initialValue, false});
}

bool PLT_Service::IsInLastChange(const PLT_StateVariableDesc& variable)
{
    // LastChange is itself evented, so this test also keeps it out of its own document. 11 is the
    // length of the prefix.
    if (variable.sendEvents || std::strncmp(variable.name, "A_ARG_TYPE_", 11) == 0)
        return false;
    for (const char* name : kNotInLastChange) {
        if (std::strcmp(variable.name, name) == 0)
            return false;
    }
    return true;
}

const PLT_ActionDesc* PLT_Service::FindActionDesc(const char* name) const
{
    for (const PLT_ActionDesc& action : m_desc.actions) {
        if (std::strcmp(action.name, name) == 0)
            return &action;
    }
    return nullptr;
}

const PLT_StateVariableDesc* PLT_Service::FindStateVariableDesc(const char* name) const
{
    const int index = indexOf(name);
    return index < 0 ? nullptr : m_variables[index].desc;
}

int PLT_Service::indexOf(const char* name) const
{
    if (!name)
        return -1;
    // Two passes, so that an exact match wins over an earlier name that differs only in case.
    for (std::size_t i = 0; i < m_variables.size(); ++i) {
        if (std::strcmp(m_variables[i].desc->name, name) == 0)
            return int(i);
    }
    for (std::size_t i = 0; i < m_variables.size(); ++i) {
        if (strcasecmp(m_variables[i].desc->name, name) == 0)
            return int(i);
    }
    return -1;
}

NPT_Result PLT_Service::SetStateVariable(const char* name, const char* value)
{
    const int index = indexOf(name);
    if (index < 0)
        return NPT_ERROR_NO_SUCH_ITEM;
    // Cleaned before the comparison below, so new and stored text are compared in the same form. A
    // null value counts as empty.
    const std::string text = PLT_XmlSanitize(value ? value : "");
    ChangeListener listener;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        Variable& variable = m_variables[index];
        if (variable.value == text)
            return NPT_SUCCESS;
        variable.value = text;
        const bool evented =
            variable.desc->sendEvents || (usesLastChange() && IsInLastChange(*variable.desc));
        if (!evented)
            return NPT_SUCCESS;
        variable.changed = true;
        // Copied under the lock but called after it is released: a listener that calls back into
        // this store would otherwise block on the same mutex.
        listener = m_listener;
    }
    if (listener)
        listener(this);
    return NPT_SUCCESS;
}

NPT_Result PLT_Service::GetStateVariableValue(const char* name, NPT_String& value) const
{
    const int index = indexOf(name);
    if (index < 0)
        return NPT_ERROR_NO_SUCH_ITEM;
    std::lock_guard<std::mutex> lock(m_mutex);
    value = NPT_String(m_variables[index].value);
    return NPT_SUCCESS;
}

void PLT_Service::SetChangeListener(ChangeListener listener)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_listener = std::move(listener);
}

// The caller holds m_mutex. If Volume alone changed to 40, the document has one element, Volume,
// with channel Master and val 40.
std::string PLT_Service::lastChangeLocked(bool all) const
{
    std::string xml = std::string("<Event xmlns=\"") + m_desc.lastChangeSpace + "\"><InstanceID val=\"" +
                      kInstanceZero + "\">";
    for (const Variable& variable : m_variables) {
        if (!IsInLastChange(*variable.desc) || !(all || variable.changed))
            continue;
        xml += std::string("<") + variable.desc->name;
        if (isChannelVariable(variable.desc->name))
            xml += std::string(" channel=\"") + kMasterChannel + "\"";
        xml += " val=\"" + PLT_XmlEscape(variable.value) + "\"/>";
    }
    xml += "</InstanceID></Event>";
    return xml;
}

std::vector<PLT_Service::Property> PLT_Service::GetInitialEvent() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<Property> properties;
    if (usesLastChange()) {
        properties.emplace_back(kLastChange, lastChangeLocked(true));
        return properties;
    }
    for (const Variable& variable : m_variables) {
        if (variable.desc->sendEvents)
            properties.emplace_back(variable.desc->name, variable.value);
    }
    return properties;
}

std::vector<PLT_Service::Property> PLT_Service::TakePendingEvent()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return pendingLocked();
}

std::vector<PLT_Service::Property> PLT_Service::pendingLocked()
{
    std::vector<Property> properties;
    bool any = false;
    for (const Variable& variable : m_variables)
        any = any || variable.changed;
    if (!any)
        return properties;
    if (usesLastChange()) {
        // Built while the flags are still set, then stored directly, because SetStateVariable
        // would lock the mutex again and flag LastChange as a new change.
        const std::string event = lastChangeLocked(false);
        properties.emplace_back(kLastChange, event);
        m_variables[indexOf(kLastChange)].value = event;
    } else {
        for (const Variable& variable : m_variables) {
            if (variable.changed)
                properties.emplace_back(variable.desc->name, variable.value);
        }
    }
    // Cleared under the lock that covered the reading, so a later change waits for the next event.
    // Two changes of one variable before a call give one property with the latest value.
    for (Variable& variable : m_variables)
        variable.changed = false;
    return properties;
}
