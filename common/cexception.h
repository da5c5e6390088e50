#pragma once

#include <exception>
#include <string>

// The one exception type of the program, thrown for set-up faults.
class CException : public std::exception
{
public:
    explicit CException(std::string message);
    const char* what() const noexcept override;

private:
    std::string m_message;
};
