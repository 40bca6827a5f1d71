#pragma once

#include <string>
#include <vector>

#include "domain/account_enums.hpp"

namespace brinkel {

struct Organization {
    std::string name; // the path segment of the organisation's addresses
    std::string id;   // the accounts service's id, else the name
    std::string url;

    bool operator==(Organization const&) const = default;
};

// The signed-in account.
struct Account {
    std::string id;           // the profile's id
    std::string display_name; // the id when the profile's name is empty
    AuthMethod auth_method = AuthMethod::pat;
    std::vector<Organization> organizations;
    // Answered from the copy kept with the stored sign-in because the network is gone.
    bool offline = false;
    // The sign-in is held in memory for this run only: no keyring could keep it.
    bool session_only = false;

    bool operator==(Account const&) const = default;
};

struct OrganizationProject {
    std::string id;
    std::string name;
    std::string org_name; // as the caller passed it

    bool operator==(OrganizationProject const&) const = default;
};

} // namespace brinkel
