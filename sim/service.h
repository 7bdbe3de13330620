// A service is one way of reaching the virtual printer (print data over
// TCP, the control port, maintenance over UDP or a pseudo-terminal). main()
// builds them from the command line, starts them all, runs the context's
// event loop, and stops them in reverse order once it ends.
#pragma once

#include <string>

namespace rwsim {

class Service {
 public:
  virtual ~Service() = default;
  // Binds and watches its descriptors in the event loop; on success prints
  // the endpoint line ("tcp 127.0.0.1:40123") so that a launcher can parse
  // the chosen port.
  virtual bool Start(std::string *error) = 0;
  // Stops serving and closes every descriptor the service opened; on the
  // loop's thread, after the loop ended.
  virtual void Stop() = 0;
};

}  // namespace rwsim
