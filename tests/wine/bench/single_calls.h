// What single platform calls cost on this platform, the ones the exports
// make most: a table that tells where an export's time goes.
#pragma once

void PrintSingleCallCosts(int rounds);
