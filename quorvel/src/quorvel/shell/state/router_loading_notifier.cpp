#include "quorvel/shell/state/router_loading_notifier.h"

#include "moc_router_loading_notifier.cpp"
