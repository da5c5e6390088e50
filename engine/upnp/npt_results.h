#pragma once

// Result codes of the UPnP layer: 0 is success, every failure is negative.
typedef int NPT_Result;

const NPT_Result NPT_SUCCESS = 0;
const NPT_Result NPT_FAILURE = -1;
const NPT_Result NPT_ERROR_INVALID_PARAMETERS = -20000;
const NPT_Result NPT_ERROR_NO_SUCH_ITEM = -20001;
const NPT_Result NPT_ERROR_INVALID_SYNTAX = -20002;
const NPT_Result NPT_ERROR_NOT_IMPLEMENTED = -20003;
const NPT_Result NPT_ERROR_INVALID_STATE = -20004;
const NPT_Result NPT_ERROR_INTERNAL = -20005;

inline bool NPT_FAILED(NPT_Result result)
{
    return result != NPT_SUCCESS;
}
