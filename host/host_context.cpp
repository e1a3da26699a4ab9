#include "host/host_context.h"
