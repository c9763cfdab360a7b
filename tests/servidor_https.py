#!/usr/bin/env python3
"""A small HTTPS file server for the end-to-end tests.

  servidor_https.py FOLDER CERT KEY PORT LOG

Serves FOLDER on 127.0.0.1:PORT with the given certificate, writes one line
per request ("GET /path status") to LOG and stops by itself after ten minutes.
"""
import functools
import http.server
import ssl
import sys
import threading


class Manejador(http.server.SimpleHTTPRequestHandler):
    registro = None

    def log_request(self, code="-", size="-"):
        with open(self.registro, "a", encoding="utf-8") as f:
            f.write(f"{self.command} {self.path} {code}\n")

    def log_message(self, *args):
        pass


def main():
    carpeta, certificado, clave, puerto, registro = sys.argv[1:6]
    Manejador.registro = registro
    manejador = functools.partial(Manejador, directory=carpeta)
    servidor = http.server.ThreadingHTTPServer(("127.0.0.1", int(puerto)), manejador)
    contexto = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    contexto.load_cert_chain(certificado, clave)
    servidor.socket = contexto.wrap_socket(servidor.socket, server_side=True)
    reloj = threading.Timer(600, servidor.shutdown)
    reloj.daemon = True
    reloj.start()
    print("listo", flush=True)
    servidor.serve_forever()


if __name__ == "__main__":
    main()
