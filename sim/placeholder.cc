namespace sim {}  // replaced by the models
