#pragma once
// Stands above app/low.
