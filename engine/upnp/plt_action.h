#pragma once

#include "engine/upnp/npt_reference.h"
#include "engine/upnp/npt_results.h"
#include "engine/upnp/npt_string.h"
#include "engine/upnp/plt_servicedescriptions.h"

#include <string>
#include <utility>
#include <vector>

class PLT_Service;

// UPnP error codes of control replies.
const unsigned int UPNP_ERROR_INVALID_ACTION = 401;
const unsigned int UPNP_ERROR_INVALID_ARGS = 402;
const unsigned int UPNP_ERROR_ACTION_FAILED = 501;
const unsigned int UPNP_ERROR_INVALID_CONNECTION = 706;

// One incoming action: its description, the argument values the control
// point sent, the values of the reply and the error, if any.
class PLT_Action
{
public:
    using Argument = std::pair<std::string, std::string>;

    PLT_Action(const PLT_ActionDesc& desc, PLT_Service* service);

    const PLT_ActionDesc& GetActionDesc() const { return m_desc; }
    PLT_Service* GetService() const { return m_service; }

    // Adds a value as the control point sent it (the first of a name counts).
    void AddInputArgument(const std::string& name, const std::string& value);

    // Checks the sent arguments against the description: every in-argument
    // present and of its variable's type, range and allowed values, no
    // control character outside free text, and InstanceID 0. Sets the error (402, or the service's
    // invalid-instance code) and returns false when they are not.
    bool VerifyArguments();

    // 0 and the text of an in-argument the action has.
    NPT_Result GetArgumentValue(const char* name, NPT_String& value) const;
    // Sets a value of the reply; NPT_ERROR_NO_SUCH_ITEM when no
    // out-argument has that name.
    NPT_Result SetArgumentValue(const char* name, const char* value);
    // Gives every out-argument not set yet its related variable's value.
    void SetArgumentsOutFromStateVariables();
    // The reply's values, in the order of the description.
    std::vector<Argument> GetOutputArguments() const;

    void SetError(unsigned int code, const char* description);
    unsigned int GetErrorCode() const { return m_errorCode; }
    const std::string& GetErrorDescription() const { return m_errorDescription; }

private:
    const std::string* findInput(const char* name) const;
    bool checkValue(const PLT_ArgumentDesc& argument, const std::string& value);

    const PLT_ActionDesc& m_desc;
    PLT_Service* m_service;
    std::vector<Argument> m_inputs;
    std::vector<std::pair<const PLT_ArgumentDesc*, std::string>> m_outputs;
    std::vector<bool> m_outputSet;
    unsigned int m_errorCode = 0;
    std::string m_errorDescription;
};

typedef NPT_Reference<PLT_Action> PLT_ActionReference;
