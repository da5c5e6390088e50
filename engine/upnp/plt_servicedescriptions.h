#pragma once

#include <string>
#include <vector>

// The three services of an AV media renderer (UPnP AV v1 templates:
// AVTransport:1, ConnectionManager:1, RenderingControl:1) as data: their
// actions with arguments, their state variables with types, allowed values
// and the initial values of a fresh renderer. The SCPD documents and the
// argument checking are made from these tables.

struct PLT_ArgumentDesc
{
    const char* name;
    bool out;
    const char* relatedStateVariable;
};

struct PLT_ActionDesc
{
    const char* name;
    std::vector<PLT_ArgumentDesc> arguments;
};

struct PLT_StateVariableDesc
{
    const char* name;
    const char* dataType; // string, ui1, ui2, ui4, i1, i2, i4, boolean
    bool sendEvents;      // evented on its own (not through LastChange)
    const char* initialValue;
    std::vector<const char*> allowedValues; // as published
    bool checkAllowed;                      // a request value must be one of them (case ignored)
    bool hasRange;
    long minimum;
    long maximum;
    // Free text (DIDL-Lite metadata): may hold line breaks and tabs. Every
    // other argument is refused when it holds a control character.
    bool freeText = false;
};

struct PLT_ServiceDesc
{
    const char* serviceType;
    const char* serviceId;
    const char* shortName;       // path part of its URLs
    const char* lastChangeSpace; // namespace of its LastChange events, null without LastChange
    unsigned invalidInstanceError;
    std::vector<PLT_ActionDesc> actions;
    std::vector<PLT_StateVariableDesc> variables;
};

const PLT_ServiceDesc& PLT_AVTransportDesc();
const PLT_ServiceDesc& PLT_ConnectionManagerDesc();
const PLT_ServiceDesc& PLT_RenderingControlDesc();

// The service's SCPD document.
std::string PLT_BuildScpd(const PLT_ServiceDesc& desc);
