// The start-up initialisation of every module, in its fixed order.
#pragma once

// Runs after the command line is parsed and before any other module is used.
void initializeModules();
