/*
 * Holds the fault's text itself, so what() stays valid with the exception.
 */
#include "common/cexception.h"

#include <utility>

CException::CException(std::string message) : m_message(std::move(message)) {}

const char* CException::what() const noexcept
{
    return m_message.c_str();
}
