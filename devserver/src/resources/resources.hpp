#pragma once

namespace tessaron {

class Router;

// Adds the routes of every resource family (the list is in resources.cpp).
void register_resources(Router& router);

}  // namespace tessaron
