/*
 * Keeps the per-request values in thread-local variables, which outlive a request on a reused
 * thread until they are set again.
 */
#include "devserver/detail/request_trace.h"

namespace dusklane::devserver {

namespace {
thread_local std::optional<FaultRule> t_fault;
thread_local std::vector<std::string> t_formFields;
thread_local bool t_logged = false;
} // namespace

void RequestTrace::setFault(std::optional<FaultRule> fault)
{
    t_fault = std::move(fault);
}

const std::optional<FaultRule>& RequestTrace::fault()
{
    return t_fault;
}

void RequestTrace::setFormFields(std::vector<std::string> names)
{
    t_formFields = std::move(names);
}

// Hands the names over and leaves the list empty, so a second call returns nothing.
std::vector<std::string> RequestTrace::takeFormFields()
{
    return std::exchange(t_formFields, {});
}

void RequestTrace::setLogged(bool logged)
{
    t_logged = logged;
}

bool RequestTrace::logged()
{
    return t_logged;
}

} // namespace dusklane::devserver
