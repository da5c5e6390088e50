/*
 * Carries one UPnP action from the received arguments to the reply. Input values are added first
 * and then checked against the description and the service's state variables; a failed check
 * leaves an error code and text in the action. Output values are set by name, and those still
 * unset can then be filled from state variables before the reply's list is read.
 */
#include "engine/upnp/plt_action.h"

#include "engine/upnp/plt_service.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {
const char kInstanceVariable[] = "A_ARG_TYPE_InstanceID";
const char kInvalidArgs[] = "Invalid Args";
const char kInvalidInstance[] = "Invalid InstanceID";

struct IntegerType
{
    const char* name;
    long long minimum;
    long long maximum;
};

// Both bounds are inclusive. Type names are matched exactly, and a type that is neither listed
// here nor "boolean" is accepted without a type check.
const IntegerType kIntegerTypes[] = {
    {"ui1", 0, 255},
    {"ui2", 0, 65535},
    {"ui4", 0, 4294967295LL},
    {"i1", -128, 127},
    {"i2", -32768, 32767},
    {"i4", -2147483648LL, 2147483647LL},
    {"int", -2147483648LL, 2147483647LL},
};

std::string trimmed(const std::string& text)
{
    const char* space = " \t\r\n";
    const std::size_t first = text.find_first_not_of(space);
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

bool readInteger(const std::string& text, long long& value)
{
    const std::string number = trimmed(text);
    // An empty text must be refused here, because strtoll would read it as 0 without an error.
    if (number.empty() || number.size() > 20)
        return false;
    char* end = nullptr;
    // strtoll reports overflow through errno and does not reset it on success, so an older error
    // would otherwise refuse a good number.
    errno = 0;
    value = std::strtoll(number.c_str(), &end, 10);
    // The number must reach the end of the text: "12a" stops at "a" and is refused.
    return errno == 0 && end && *end == '\0';
}

bool validBoolean(const std::string& text)
{
    const char* values[] = {"0", "1", "true", "false", "yes", "no"};
    const std::string word = trimmed(text);
    for (const char* value : values) {
        if (strcasecmp(word.c_str(), value) == 0)
            return true;
    }
    return false;
}

bool validTyped(const PLT_StateVariableDesc& variable, const std::string& value)
{
    if (std::strcmp(variable.dataType, "boolean") == 0)
        return validBoolean(value);
    for (const IntegerType& type : kIntegerTypes) {
        if (std::strcmp(variable.dataType, type.name) != 0)
            continue;
        long long number = 0;
        if (!readInteger(value, number) || number < type.minimum || number > type.maximum)
            return false;
        // The variable's own range narrows that of its type: with a range of 0 to 100, a ui2 value
        // of 101 fits the type but is refused.
        return !variable.hasRange || (number >= variable.minimum && number <= variable.maximum);
    }
    return true;
}

// Below 0x20 and DEL: line breaks would end a command line of MPD's
// protocol, and no URI, unit, target or name holds one.
bool holdsControlCharacter(const std::string& value)
{
    for (const char c : value) {
        // Where char is signed, the bytes of non-ASCII UTF-8 letters are negative and would count
        // as below 0x20 without this cast.
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f)
            return true;
    }
    return false;
}

bool allowedValue(const PLT_StateVariableDesc& variable, const std::string& value)
{
    // With the check on, an empty list of allowed values refuses every value. The comparison
    // ignores ASCII case but does not trim spaces.
    if (!variable.checkAllowed)
        return true;
    for (const char* allowed : variable.allowedValues) {
        if (strcasecmp(allowed, value.c_str()) == 0)
            return true;
    }
    return false;
}
} // namespace

// The description is held by reference and the outputs point to its arguments, so it must outlive
// the action.
PLT_Action::PLT_Action(const PLT_ActionDesc& desc, PLT_Service* service) : m_desc(desc), m_service(service)
{
    for (const PLT_ArgumentDesc& argument : desc.arguments) {
        if (argument.out)
            m_outputs.emplace_back(&argument, std::string());
    }
    m_outputSet.assign(m_outputs.size(), false);
}

void PLT_Action::AddInputArgument(const std::string& name, const std::string& value)
{
    if (!findInput(name.c_str()))
        m_inputs.emplace_back(name, value);
}

const std::string* PLT_Action::findInput(const char* name) const
{
    for (const Argument& input : m_inputs) {
        if (input.first == name)
            return &input.second;
    }
    return nullptr;
}

bool PLT_Action::checkValue(const PLT_ArgumentDesc& argument, const std::string& value)
{
    const PLT_StateVariableDesc* variable =
        m_service ? m_service->FindStateVariableDesc(argument.relatedStateVariable) : nullptr;
    // An argument whose variable is not found also gets this check, as nothing marks it as free
    // text.
    if (!(variable && variable->freeText) && holdsControlCharacter(value)) {
        SetError(UPNP_ERROR_INVALID_ARGS, kInvalidArgs);
        return false;
    }
    if (variable && (!validTyped(*variable, value) || !allowedValue(*variable, value))) {
        SetError(UPNP_ERROR_INVALID_ARGS, kInvalidArgs);
        return false;
    }
    // This test follows the type check, so for an integer variable "abc" ends with 402, while "1"
    // gets the service's own code. A service whose code is 0 skips the test.
    long long instance = 0;
    const bool isInstance = std::strcmp(argument.relatedStateVariable, kInstanceVariable) == 0;
    if (isInstance && m_service && m_service->GetDesc().invalidInstanceError != 0 &&
        readInteger(value, instance) && instance != 0) {
        SetError(m_service->GetDesc().invalidInstanceError, kInvalidInstance);
        return false;
    }
    return true;
}

// Stops at the first argument that fails, so the order of the description decides which error is
// reported.
bool PLT_Action::VerifyArguments()
{
    for (const PLT_ArgumentDesc& argument : m_desc.arguments) {
        if (argument.out)
            continue;
        const std::string* value = findInput(argument.name);
        if (!value) {
            SetError(UPNP_ERROR_INVALID_ARGS, kInvalidArgs);
            return false;
        }
        if (!checkValue(argument, *value))
            return false;
    }
    return true;
}

// On failure, including a null name, the caller's value is left unchanged.
NPT_Result PLT_Action::GetArgumentValue(const char* name, NPT_String& value) const
{
    const std::string* input = name ? findInput(name) : nullptr;
    if (!input)
        return NPT_ERROR_NO_SUCH_ITEM;
    value = NPT_String(*input);
    return NPT_SUCCESS;
}

NPT_Result PLT_Action::SetArgumentValue(const char* name, const char* value)
{
    for (std::size_t i = 0; i < m_outputs.size(); ++i) {
        if (name && std::strcmp(m_outputs[i].first->name, name) == 0) {
            m_outputs[i].second = value ? value : "";
            // A null value is stored as empty text and still counts as set, so the state variable
            // will not replace it.
            m_outputSet[i] = true;
            return NPT_SUCCESS;
        }
    }
    return NPT_ERROR_NO_SUCH_ITEM;
}

// Call this after the action's own values are set, since those take precedence. An output whose
// variable cannot be read stays unset and can be filled by a later call.
void PLT_Action::SetArgumentsOutFromStateVariables()
{
    for (std::size_t i = 0; i < m_outputs.size(); ++i) {
        NPT_String value;
        if (m_outputSet[i] || !m_service ||
            NPT_FAILED(m_service->GetStateVariableValue(m_outputs[i].first->relatedStateVariable, value)))
            continue;
        m_outputs[i].second = value.str();
        m_outputSet[i] = true;
    }
}

// Outputs that were not set are listed too, with empty text.
std::vector<PLT_Action::Argument> PLT_Action::GetOutputArguments() const
{
    std::vector<Argument> arguments;
    for (const auto& output : m_outputs)
        arguments.emplace_back(output.first->name, output.second);
    return arguments;
}

// A later error replaces an earlier one; a null description becomes empty text.
void PLT_Action::SetError(unsigned int code, const char* description)
{
    m_errorCode = code;
    m_errorDescription = description ? description : "";
}
