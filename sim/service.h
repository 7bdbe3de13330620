// A service is one way of reaching the virtual printer (print data over
// TCP, the control port, and later maintenance over UDP or a pseudo-
// terminal, discovery responders). main() builds them from the command
// line, starts them all, and stops them in reverse order at exit.
#pragma once

#include <string>

namespace rwsim {

class Service {
 public:
  virtual ~Service() = default;
  // Binds and starts serving; on success prints the endpoint line
  // ("tcp 127.0.0.1:40123") so that a launcher can parse the chosen port.
  virtual bool Start(std::string *error) = 0;
  // Stops serving and ends every thread the service started.
  virtual void Stop() = 0;
};

}  // namespace rwsim
